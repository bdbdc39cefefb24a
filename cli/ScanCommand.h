#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillon::cli {

// Exit statuses of quillon-scan.
enum TExitStatus : int {
  kFound = 0,         // every file was read and held a symbol
  kNothingFound = 1,  // every file was read, at least one (or a folder) held no symbol
  kError = 2,         // a file could not be read or scanned, or the command line is wrong
};

// Runs quillon-scan with args (without the program name); results go to out, errors to err.
int RunScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillon::cli
