// Links the register library from a parent project and checks that its template is there.
#include "data/DatabaseTemplate.h"

#include <cstdio>

int main()
{
    const bool ok = vanteo::DatabaseTemplateBytes().startsWith("SQLite format 3");
    std::puts(ok ? "embedded build: ok" : "embedded build: template missing");
    return ok ? 0 : 1;
}
