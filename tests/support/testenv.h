#pragma once
// A private world for a test process: its own data root and settings store
// in a temporary folder, removed when the environment ends.
#include <QTemporaryDir>

class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    QString Root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
