#include "quorvix/cli/config.hpp"
