// Placeholder generator: emits an empty application context until the real one lands.
#include <fstream>
int main(int argc, char** argv) {
  if (argc < 5) return 2;
  std::ofstream out(argv[4]);
  out << "#include \"shell/context.hpp\"\nnamespace shell {\nApplicationContext buildApplicationContext() { return {}; }\n}\n";
  return out ? 0 : 1;
}
