#include "driver/run.h"

int main(int argc, char** argv) { return kestrow::run(argc, argv); }
