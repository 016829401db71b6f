vs gather file
shots
0 2.6 -1
10 5.0
20 9.1
30 12.2
50 2 *
40 6.0

60 20.0
