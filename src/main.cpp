/*
 * Hands control to app::start.
 */
#include "app/start.hpp"

int main() { app::start(); }
