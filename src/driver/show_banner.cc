/*
 * The banner goes out line by line through the console, and the leading spaces that place the text
 * are part of the strings.
 */
#include "driver/show_banner.h"

namespace vortelin {

void showBanner(Console& console) {
  console.printLine("");
  console.printLine("                         VORTELIN - Tarnwick v1.0");
  console.printLine("");
  console.printLine("      Copyright (C) 2026 the vortelin authors");
  console.printLine("");
  console.printLine("        Report problems to the vortelin issue tracker");
  console.printLine("");
  console.printLine("");
}

}  // namespace vortelin
