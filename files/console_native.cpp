#include "files/console.h"

bool console_is_own() {
    return false; // a terminal outlives the program
}
