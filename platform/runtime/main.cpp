// The process entry: everything else starts in run_program.
#include "runtime/startup.h"

int main(int argc, char** argv) {
    return rt::run_program(argc, argv);
}
