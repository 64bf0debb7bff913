/*
 * Keeps a single pointer to the caller's table rather than a copy, so a table given to
 * useDrawingToolkit must outlive every later use through drawingToolkit.
 */
#include "render/DrawingToolkit.h"

#include "common/Fatal.h"

namespace render {

using common::FatalIf;

namespace {

const DrawingToolkit*& installed()
{
    static const DrawingToolkit* toolkit = nullptr;
    return toolkit;
}

}  // namespace

const DrawingToolkit& drawingToolkit()
{
    if (installed() == nullptr) FatalIf(true, "No drawing toolkit installed", " drawingToolkit()");
    return *installed();
}

void useDrawingToolkit(const DrawingToolkit& toolkit) { installed() = &toolkit; }

}  // namespace render
