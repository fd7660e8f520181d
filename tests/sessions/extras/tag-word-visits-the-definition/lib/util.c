/*
 * Sums a point's coordinates, then adds the file-local helper's constant 2.
 */
#include "util.h"

static int helper(void) { return 2; } /* a/b */

int point_sum(const struct point *p)
{
	return p->x + p->y + helper();
}
