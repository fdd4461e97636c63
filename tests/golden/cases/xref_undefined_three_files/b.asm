       DATA U2,U1
