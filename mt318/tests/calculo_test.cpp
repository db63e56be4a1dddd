#include "mt318/calculo.h"

#include <gtest/gtest.h>
