#pragma once
// The public face of the clusterlab library: every header a program or a binding may
// include, in namespace clusterlab.

#include "clusterlab/Analysis.h"
#include "clusterlab/Energy.h"
#include "clusterlab/Error.h"
#include "clusterlab/Figure.h"
#include "clusterlab/Files.h"
#include "clusterlab/Formats.h"
#include "clusterlab/Positions.h"
#include "clusterlab/Records.h"
#include "clusterlab/Relax.h"
#include "clusterlab/RelaxFiles.h"
#include "clusterlab/Render.h"
#include "clusterlab/Report.h"
#include "clusterlab/Search.h"
#include "clusterlab/SearchLog.h"
#include "clusterlab/StopToken.h"
#include "clusterlab/Version.h"
