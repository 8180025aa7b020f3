#include "driver/run_driver.h"
#include "host/env.h"

int main() { return vortelin::runDriver(vortelin::posixEnv()); }
