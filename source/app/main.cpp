/*
 * Runs AppMain between platform start and shut-down; a failed start exits with 0.
 */
#include "platform/platform.h"
#include "app/startup.h"

int main() {
    if (!plat::Initialise()) return 0;
    int code = AppMain();
    plat::Shutdown();
    return code;
}
