// norvik: the PIC16C84 programmer's window.

#include "app/NorvikApp.h"

CNorvikApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
