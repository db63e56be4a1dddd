// The cheapest program that shows a word and waits for a key: its CPU up to
// the wait is what exec, the loader and the C++ run-time cost any program.
#include <unistd.h>

#include <string>

int main() {
  std::string word = "listo";
  (void)!write(1, word.data(), word.size());
  char c;
  (void)!read(0, &c, 1);
}
