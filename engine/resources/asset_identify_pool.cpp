#include "engine/resources/asset_identify_pool.h"
