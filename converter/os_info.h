#pragma once
// The operating system as the version window names it.

#include <QString>

namespace conv {

// "OS : " + the kernel's name + " " + its release ("OS : Linux 6.1.0-18-amd64").
QString osLineText();

}  // namespace conv
