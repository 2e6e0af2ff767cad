// A library without the engine's entry.
extern "C" int NOT_QLPRTX() { return 0; }
