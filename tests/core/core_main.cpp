#include <QCoreApplication>
#include <gtest/gtest.h>

// No display and no QApplication: what these tests reach must run without either.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
