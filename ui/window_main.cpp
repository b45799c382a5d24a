// The window's program, which the command-line front end runs in its place
// when no command-line mode is asked for.
extern "C" int KlikomatWindowMain(int argc, char** argv);

int main(int argc, char** argv) {
    return KlikomatWindowMain(argc, argv);
}
