/*
 * Runs the scan command on the standard streams; its result becomes the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "ScanCommand.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quillon::cli::RunScanCommand(args, std::cout, std::cerr);
}
