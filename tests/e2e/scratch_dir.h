#pragma once

// The tests of the built program use the one scratch directory of every
// test.
#include "host/testing/scratch.h"

namespace vortelin::e2e {

using Listing = vortelin::harness::Listing;
using ScratchDir = vortelin::harness::ScratchDirectory;

}  // namespace vortelin::e2e
