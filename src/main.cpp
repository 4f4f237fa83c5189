#include "lib/app_host.hpp"

int main() { lib::AppHost(); }
