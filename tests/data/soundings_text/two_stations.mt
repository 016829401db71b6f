pos 0.1
xyz 5 7
frq 100 10 1 0.1
app.res 100 80 60 50
phas 45 50 55 52
pos 0.2
xyz 5.1 7
per 0.01 0.1 1
ro_a 90 70
phi 44 51 56 60
