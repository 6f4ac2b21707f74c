// Ornitrel: turns .emlx mail files into one mbox file.
#include "app/Startup.h"
#include "platform/gui/Runtime.h"

// The program takes no command line.
int main() {
    RuntimeInit();
    _Main();
    finalize();
    return RuntimeExit();
}
