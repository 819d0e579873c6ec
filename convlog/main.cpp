#include "convlog/run.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return convlog::run(args, std::cout, std::cerr);
}
