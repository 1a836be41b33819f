// The base library's solvers, length units and text files.
#include "ulvo/isosystem.h"
#include "ulvo/systemsolver.h"
#include "ulvo/textfilecontainer.h"
#include "ulvo/ulvomath.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// y = a exp(b x) through points with a known offset on every other one.
class ExponentialModel : public SystemSolver {
public:
    std::vector<double> xs;
    std::vector<double> ys;

    // One equation per point, with p holding a and b. It writes into r without resizing it, so the
    // equation count given to Prepare must cover the number of points.
    void Residuals(const std::vector<double>& p, std::vector<double>& r) override {
        for (std::size_t i = 0; i < xs.size(); ++i)
            r[i] = p[0] * std::exp(p[1] * xs[i]) - ys[i];
    }
};

} // namespace

TEST(SystemSolverTest, FindsTheLeastSquaresOfANonLinearModel) {
    ExponentialModel model;
    for (int i = 0; i < 10; ++i) {
        model.xs.push_back(0.1 * i);
        model.ys.push_back(2.0 * std::exp(0.5 * 0.1 * i) + (i % 2 == 0 ? 0.001 : -0.001));
    }
    model.Prepare(2, 10);
    // Set after Prepare, which puts the parameters back to zero. This start is the flat line y =
    // 1, well away from the answer.
    model.parameters = {1.0, 0.0};
    ASSERT_TRUE(model.Solve());
    EXPECT_NEAR(model.parameters[0], 2.0, 2e-3);
    EXPECT_NEAR(model.parameters[1], 0.5, 2e-3);
    // Nothing smaller than the offsets themselves is left.
    EXPECT_LE(model.ResidualSum(), 10 * 1e-6 + 1e-12);
    // Ten offsets of 0.001 give a sum of squares of 1e-5 at the true parameters, so the best fit
    // cannot be worse. Nor can it reach zero, since a smooth exponential cannot follow offsets
    // that alternate in sign.
    EXPECT_GT(model.ResidualSum(), 0.0);
}

// One equation cannot fix two unknowns, and a model without unknowns has nothing to solve; both
// are refused.
TEST(SystemSolverTest, RefusesAModelWithTooFewEquations) {
    ExponentialModel model;
    model.xs = {1.0};
    model.ys = {1.0};
    model.Prepare(2, 1);
    EXPECT_FALSE(model.Solve());
    model.Prepare(0, 1);
    EXPECT_FALSE(model.Solve());
}

TEST(LengthUnitTest, MetresBecomeInchesForCodeFive) {
    EXPECT_DOUBLE_EQ(ConvertLengthFromMeters(0.0254, kLengthUnitInches), 1.0);
    EXPECT_DOUBLE_EQ(ConvertLengthFromMeters(1.0, kLengthUnitInches), 1.0 / 0.0254);
}

TEST(TextFileContainerTest, HoldsTheWholeFileOrNothing) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("one\r\ntwo\r\n");
    file.close();
    TextFileContainer text;
    ASSERT_TRUE(text.Load(path));
    // The line ends must come back as CR LF, so the file is read as raw bytes with no text
    // translation.
    EXPECT_EQ(text.Text(), QByteArray("one\r\ntwo\r\n"));
    // A failed load also drops the text of the earlier one, so stale content cannot pass for the
    // missing file.
    EXPECT_FALSE(text.Load(folder.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(text.Text().isEmpty());
}

namespace {

// x^3 = target, one equation in one unknown.
class CubeRoot : public IsoSystem {
public:
    double target = 0.0;
    int evaluations = 0;
    void Residuals(const std::vector<double>& p, std::vector<double>& r) override {
        ++evaluations;
        r[0] = p[0] * p[0] * p[0] - target;
    }
};

// Two lines that cross at (1, 2), or never when parallel.
class TwoLines : public IsoSystem {
public:
    bool parallel = false;
    void Residuals(const std::vector<double>& p, std::vector<double>& r) override {
        r[0] = p[0] + p[1] - 3.0;
        // The parallel pair has coefficient rows (1, 1) and (2, 2), whose determinant is zero.
        r[1] = parallel ? 2.0 * p[0] + 2.0 * p[1] - 1.0 : p[0] - p[1] + 1.0;
    }
};

} // namespace

TEST(IsoSystemTest, DrivesTheResidualWithinTheConvergenceFromTheStartValue) {
    CubeRoot cube;
    cube.Prepare(1, 1);
    EXPECT_EQ(cube.steps, std::vector<double>{1e-8});
    OptimizationParameters settings;
    settings.convergence = 1e-8;
    settings.maxIterations = 100;
    cube.SetParameters(settings);
    cube.target = 8.0;
    cube.parameters = {1.0};
    ASSERT_TRUE(cube.Solve());
    EXPECT_LE(cube.LargestResidual(), 1e-8);
    // The slope of the cube at 2 is 12, so a residual within 1e-8 puts the root within about 1e-9.
    EXPECT_NEAR(cube.parameters[0], 2.0, 1e-8);
    EXPECT_GT(cube.Iterations(), 0);
}

TEST(IsoSystemTest, AStartAlreadyOnTheRootTakesNoIteration) {
    CubeRoot cube;
    cube.Prepare(1, 1);
    // Prepare leaves the unknown at 0, which is already the root. The slope there is zero too, so
    // convergence has to be tested before a step is tried.
    cube.target = 0.0;
    ASSERT_TRUE(cube.Solve());
    EXPECT_EQ(cube.Iterations(), 0);
    EXPECT_EQ(cube.parameters[0], 0.0);
}

TEST(IsoSystemTest, SolvesASquareSystemAndRefusesASingularOrNonSquareOne) {
    TwoLines lines;
    lines.Prepare(2, 2);
    ASSERT_TRUE(lines.Solve());
    EXPECT_NEAR(lines.parameters[0], 1.0, 1e-9);
    EXPECT_NEAR(lines.parameters[1], 2.0, 1e-9);
    lines.parallel = true;
    lines.Prepare(2, 2);
    EXPECT_FALSE(lines.Solve());
    // With a single equation the model would still write r[1], so the refusal must come before the
    // residuals are evaluated.
    lines.Prepare(2, 1);
    EXPECT_FALSE(lines.Solve());
}

TEST(IsoSystemTest, RunningOutOfIterationsIsAFailure) {
    CubeRoot cube;
    cube.Prepare(1, 1);
    OptimizationParameters settings;
    settings.convergence = 1e-12;
    settings.maxIterations = 1;
    cube.SetParameters(settings);
    cube.target = 1000.0;
    // A full Newton step from 1 would land at 1 + 999 / 3 = 334, far from the root at 10, so one
    // iteration cannot be enough.
    cube.parameters = {1.0};
    EXPECT_FALSE(cube.Solve());
    EXPECT_EQ(cube.Iterations(), 1);
}
