// Built once per model: KARVON_MODEL names the model (k5913, k5986a, ...).
#include "karvon/generator.h"
#include "kit/posix/main.h"

int main(int argc, char** argv) {
  constexpr karvon::Model kModel = karvon::Model::KARVON_MODEL;
  return kit::posix::Main(argc, argv, karvon::kProfile<kModel>.program.data(),
                          karvon::ModelProgram<kModel>);
}
