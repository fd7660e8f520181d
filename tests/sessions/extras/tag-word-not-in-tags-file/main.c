/*
 * Exits with a point's sum plus twice LIMIT plus helper's 1.
 */
#include "lib/util.h"

static int twice(int x) { return 2 * x; }

static int helper(void) { return 1; }

int main(void)
{
	struct point p = { 1, 2 };
	return point_sum(&p) + twice(LIMIT) + helper();
}
