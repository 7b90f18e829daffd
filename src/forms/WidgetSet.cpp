#include "WidgetSet.h"

namespace forms {

namespace {
WidgetSet* gReplacement = nullptr;
}  // namespace

WidgetSet& Ws() { return gReplacement ? *gReplacement : BackendWidgetSet(); }

WidgetSet* ReplaceWidgetSet(WidgetSet* widgetSet) {
  WidgetSet* previous = gReplacement;
  gReplacement = widgetSet;
  return previous;
}

}  // namespace forms
