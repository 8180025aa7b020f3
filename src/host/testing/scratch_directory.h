#pragma once

// The unit tests' names for the one scratch directory of every test.
#include "host/testing/scratch.h"

namespace vortelin::testing {

using harness::Listing;
using harness::ScratchDirectory;
using harness::WorkingDirectory;

}  // namespace vortelin::testing
