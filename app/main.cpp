// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/guarded_application.h"
#include "app/main_window.h"

int main(int argc, char **argv)
{
    // Built before the window, since every widget needs an existing QApplication.
    kx::app::GuardedApplication app(argc, argv);
    kx::app::TFCOMM FCOMM;
    FCOMM.show();
    return app.exec();
}
