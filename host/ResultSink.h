// The seam between a run and what it produces: every product (the outputs CSV, the monthly
// CSV, the report) is told the run's setting once, each step as it is computed when it follows
// the steps, and the run's record at the end. A product renders what it is given and calls nothing in the library.
#pragma once

#include <span>

#include "RunRecord.h"

namespace type274run {

class ResultSink {
public:
    virtual ~ResultSink() = default;
    // Whether the product shows the performance map, which the driver then computes.
    virtual bool needsPerformanceMap() const { return false; }
    virtual void begin(const RunSetting&) {}
    // Whether the product is told every step; one that renders only the run's record is not.
    virtual bool followsSteps() const { return false; }
    // The next steps in time order, handed over in blocks so that a product pays its call and
    // its checks once per block rather than once per step.
    virtual void steps(std::span<const StepResult>) {}
    void step(const StepResult& result) { steps({&result, 1}); }
    // The run's figures are complete; the product writes what is left.
    virtual void finish(const RunRecord&) {}
};

}  // namespace type274run
