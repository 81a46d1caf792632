/*
 * Entry point: passes the arguments to run_program and returns its exit status.
 */
#include "quorvix/cli/program.hpp"

int main(int argc, char** argv) { return quorvix::cli::run_program(argc, argv); }
