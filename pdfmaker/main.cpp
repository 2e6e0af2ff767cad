#include <cstdio>

#include "pdfmaker/Maker.h"

int main(int argc, char** argv) { return orvelpdf::run(argc, argv, stderr); }
