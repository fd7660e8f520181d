/* Declares a two-integer point, a function taking it, and a limit. */
#define LIMIT 10
struct point {
	int x, y;
};
int point_sum(const struct point *p);
