#include "driver/panel_setup.h"
