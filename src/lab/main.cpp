#include "lab/cli.h"

int main(int argc, char** argv) {
    return kelvarium::lab::lab_main(argc, argv);
}
