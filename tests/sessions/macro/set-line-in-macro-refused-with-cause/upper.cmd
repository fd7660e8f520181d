; A value cut by &cat is no line either.
set $line &cat $line $line
