#include "app/start.hpp"

int main() { lib::AppHost(); }
