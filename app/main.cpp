/*
 * Hands the command line to RunApplication and returns its exit status.
 */
#include "app/StartUp.h"

int main(int argc, char** argv) {
    return qv::RunApplication(argc, argv);
}
