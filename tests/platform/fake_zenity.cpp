// Stands in for zenity in the dialog test: records its arguments in zenity_args.txt
// (one per line), then prints the path named by FAKE_ZENITY_CHOICE and exits 0, or
// exits 1 (Cancel) when that variable is not set.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    std::FILE* f = std::fopen("zenity_args.txt", "w");
    for (int i = 1; f != nullptr && i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    if (f != nullptr) std::fclose(f);
    const char* choice = std::getenv("FAKE_ZENITY_CHOICE");
    if (choice == nullptr) return 1;
    std::printf("%s\n", choice);
    return 0;
}
