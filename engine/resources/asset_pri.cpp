#include "engine/resources/asset_pri.h"
