       NOP
       MOVE R1,R2
       MOVXYZW
       ;TEXT 'A'
LAB    MOVE
	* not a comment
       OPTIONS X
       Nop
