// The window's program, which the command-line front end runs in its place
// when no command-line mode is asked for.
#include <sys/prctl.h>

extern "C" int KlikomatWindowMain(int argc, char** argv);

int main(int argc, char** argv) {
    // The process keeps the name it was started by, so that ps, pgrep and
    // killall still know it as Klikomat, not by this program's file name.
    prctl(PR_SET_NAME, "Klikomat", 0, 0, 0);
    return KlikomatWindowMain(argc, argv);
}
