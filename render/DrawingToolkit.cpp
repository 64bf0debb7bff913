#include "render/DrawingToolkit.h"

#include "common/Fatal.h"

namespace {

const DrawingToolkit*& installed()
{
    static const DrawingToolkit* toolkit = nullptr;
    return toolkit;
}

}  // namespace

const DrawingToolkit& drawingToolkit()
{
    FatalIf(installed() == nullptr, "No drawing toolkit installed", " drawingToolkit()");
    return *installed();
}

void useDrawingToolkit(const DrawingToolkit& toolkit) { installed() = &toolkit; }
