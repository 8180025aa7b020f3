#include <cstdio>

#include "driver/command_line.h"
#include "driver/run_driver.h"
#include "host/env.h"

int main(int argc, char** argv) {
  // Answered before the host is set up: no file is read, no screen drawn.
  if (const auto answer = vortelin::commandLineAnswer(argc, argv)) {
    std::fwrite(answer->data(), 1, answer->size(), stdout);
    return 0;
  }
  return vortelin::runDriver(vortelin::posixEnv());
}
