// coursecheck: says which holes of course files are broken, and where.

#include "coursecheck/coursecheck.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    return tarvell::run_coursecheck(argc, argv, stdout, stderr);
}
