// The forms and the application object, as the program's units use them.
#pragma once

#include "Application.h"
#include "CustomForm.h"
