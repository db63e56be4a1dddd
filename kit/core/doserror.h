// The DOS error codes the suite's programs report, as DOS numbered them:
// the run-time error a file operation ends a program with, the code a
// program start or a change of directory returns.
#pragma once

namespace kit::dos {

constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
              kDiskRead = 100, kDiskWrite = 101, kFileNotOpen = 103, kDivisionByZero = 200;

}  // namespace kit::dos
