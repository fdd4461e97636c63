       TITL 'TANK LEVEL MONITOR'
       IDT  'TANKMON'
***********************************************************
*
*  TANKMON - tank level monitor
*
*  Samples the level sensor on the A/D converter a hundred
*  times a second, averages sixteen readings, shows the
*  fill level in percent on a shift-register display,
*  answers one-letter commands on the serial port and
*  hands one reading a minute to the data logger module
*  (LOGGER, assembled separately).
*
*  Serial commands, 9600 baud, 8 bits, no parity:
*    S   send the status line: level, volume, alarm
*    D   dump the logger memory (done by LOGGER)
*    R   restart
*
***********************************************************
       UNL
*  Revision history
*  1.0  first release
*  1.1  alarm LED and the ALARM word on the status line
*  1.2  linearisation table moved to >F800, so that the
*       service tool can patch it in place
       LIST
*
       COPY ports.equ
*
* Linkage. LOGGER calls SEND and SENDS for its dump; the
* service tool finds the table, the level and the version.
       DEF  RESET,TIMER,SEND,SENDS
       DEF  LEVEL,LINTAB
       SDEF VERSN,BANNER
       REF  LOGPUT,DIV16
VERSN  EQU  >0102          version 1.2
NCMD   EQU  3              entries in CMDCHR and CMDTAB
       TITL 'TANK LEVEL MONITOR - TABLES AND RAM'
       PAGE
***********************************************************
* Linearisation table. The tank narrows towards the top,
* so the averaged reading (0-255, in 32 steps of 8) maps
* to a fill level in percent through this table. It sits
* at a fixed address so that the service tool can patch
* it in the field.
       AORG >F800
LINTAB BYTE 0,2,4,7,10,13,16,19
       BYTE 22,26,29,32,35,38,41,44
       BYTE 47,50,53,56,59,62,65,68
       BYTE 71,75,79,83,87,91,95,100
LINEND EQU  $
* Where the table is and how long, for the service tool,
* which reads words low byte first
LINHDR RDATA LINTAB,LINEND-LINTAB
***********************************************************
* External RAM at >2000. DORG gives the names their
* addresses without putting anything into the object.
       DORG >2000
RAMBEG
LEVEL  BSS  1              averaged reading, 0-255
PCT    BSS  1              fill level in percent
ALMLVL BSS  1              alarm threshold in percent
       EVEN
LOGCNT BSS  2              free logger entries, word
       EVEN 16
RXQ    BSS  16             receive queue (for LOGGER)
HISTRY BES  8              last 8 levels, below HISTRY
RAMEND EQU  $
RAMSIZ EQU  RAMEND-RAMBEG  bytes cleared at reset
       TITL 'TANK LEVEL MONITOR - RESET AND MAIN LOOP'
       PAGE
* Relocatable code from here on
       RORG
***********************************************************
* RESET - power-up entry, also reached through TRAP 0.
RESET  DINT                no interrupts while setting up
       MOV  %STACK,B
       LDSP                stack above the work registers
*      Clear the external RAM, top byte first
       CLR  A
       MOV  %RAMSIZ,B
RST1   STA  @RAMBEG-1(B)
       DJNZ B,RST1
       MOV  %ALMDEF,A
       STA  @ALMLVL
       MOV  %LOGMAX/256,A  all logger entries free
       STA  @LOGCNT
       MOV  %LOGMAX&>FF,A
       STA  @LOGCNT+1
*      Work registers
       CLR  FLAGS
       CLR  TICKS
       CLR  SUMH
       CLR  SUML
       CLR  NSAMP
       CLR  STATE
       MOV  %LOGSEC,SECS
*      Ports: LEDs off, display bus and strobes out
       MOVP %0,LEDPRT
       MOVP %>FF,LEDDDR
       MOVP %>FF,DSPDDR
       MOVP %DSTRB+DCLR,DSPCDR
       ORP  %DCLR,DSPCTL   clear the display
       ANDP %>FF-DCLR-DSTRB,DSPCTL
*      Let the sensor supply settle
       MOVD %SETTLE,PTRL
RST2   DECD PTRL
       JC   RST2
*      Display controller start-up sequence
       MOV  %DSPINN,B
RST3   LDA  @DSPINI-1(B)
       CALL @DSPCHR
       DJNZ B,RST3
*      Timer 1 at TICKHZ, serial port at 9600 baud
       MOVP %T1RLD,T1DATA
       MOVP %T1GO,T1CTL
       MOVP %BAUD,T3DATA
       MOVP %SMOD8,SMODE
       MOVP %TXEN+RXEN,SCTL1
       MOVP %T1EN,IOCNT0
*      Greet on the display and on the serial port
       MOVD %DSPLO,PTRL
       CALL @SHOWD
       MOVD %BANNER,PTRL
       CALL @SENDS
***********************************************************
* Main loop: sleep until the timer wakes us, then do the
* work that its flags ask for.
MAIN   EINT
LOOP   IDLE                wait for an interrupt
       STSP                B = stack pointer
       CMP  %STKMAX,B
       JL   LOOP1
       TRAP 7              the stack ran away
LOOP1  BTJZ %FTICK,FLAGS,LOOP
       DINT                FLAGS is shared with TIMER
       AND  %>FF-FTICK,FLAGS
       EINT
       CALL @SAMPLE
       BTJZ %FSEC,FLAGS,LOOP2
       DINT
       AND  %>FF-FSEC,FLAGS
       EINT
       CALL @REPORT
LOOP2  BTJZP %RXRDY,SSTAT,LOOP
       MOVP RXBUF,A
       TSTA                NUL is line noise
       JZ   LOOP
       CALL @CMD
       JMP  LOOP
       TITL 'TANK LEVEL MONITOR - INTERRUPTS'
       PAGE
***********************************************************
* TIMER - timer 1 interrupt, TICKHZ times a second. Sets
* FTICK at every tick and FSEC once a second, when it
* also blinks the heartbeat LED.
TIMER  PUSH ST             flags of the interrupted code
       PUSH A
       PUSH B
       ORP  %T1FLG,IOCNT0  acknowledge the interrupt
       OR   %FTICK,FLAGS
       INC  TICKS
       MOV  TICKS,A
       CMP  %TICKHZ,A
       JNE  TIM1
       CLR  TICKS
       OR   %FSEC,FLAGS
       MOVP LEDPRT,B       blink the heartbeat
       XOR  %LEDHB,B
       MOVP B,LEDPRT
TIM1   POP  B
       POP  A
       POP  ST
       RETI
* Interrupts that are not used, and the stack fault
NOINT  RETI
FAULT  MOV  %STACK,B       a clean stack for the report
       LDSP
       MOVD %MSGFLT,PTRL
       CALL @SENDS
       STSP
       XCHB A              A = stack pointer
       CALL @SNDHEX
HALT   JMP  $              wait for the watchdog
       TITL 'TANK LEVEL MONITOR - MEASURING'
       PAGE
***********************************************************
* SAMPLE - take one reading. Every sixteenth call stores
* the average in LEVEL and PCT and checks the alarm.
SAMPLE MOVP %ADGO,ADCTL    start the conversion
SMP1   BTJOP %ADBSY,ADCTL,SMP1
       MOVP ADDATA,A
       MOV  A,LASTAD
       ADD  A,SUML         sum the readings
       ADC  %0,SUMH
       INC  NSAMP
       CMP  %16,NSAMP
       JL   SMPX           fewer than sixteen yet
*      Average: the 16-bit sum shifted right four times
       MOV  %4,COUNT
SMP2   CLRC
       RRC  SUMH
       RRC  SUML
       DJNZ COUNT,SMP2
       MOV  SUML,A
       STA  @LEVEL
       CLR  SUMH
       CLR  SUML
       CLR  NSAMP
*      Percent through the table, B = reading / 8
       MOV  A,B
       RR   B
       RR   B
       RR   B
       AND  %>1F,B
       LDA  @LINTAB(B)
       STA  @PCT
*      Alarm at the threshold, or when the high float
*      switch is wet (it pulls its input low)
       CMPA @ALMLVL
       JHS  SMP3
       MOVP SWPORT,A
       INV  A
       BTJO %SWHI,A,SMP3
       ANDP %>FF-LEDALM,LEDPRT
       AND  %>FF-SALARM,STATE
       RETS
SMP3   ORP  %LEDALM,LEDPRT
       OR   %SALARM,STATE
SMPX   RETS
***********************************************************
* BINBCD - A (0-255) to packed BCD in DIGH:DIGL, one bit
* at a time: double the BCD number and add the bit.
BINBCD CLR  DIGH
       CLR  DIGL
       MOV  %8,COUNT
BB1    RLC  A              next bit into the carry
       DAC  DIGL,DIGL
       DAC  DIGH,DIGH
       DJNZ COUNT,BB1
       RETS
***********************************************************
* REPORT - once a second: the level on the display, and
* every LOGSEC seconds a reading for the logger.
REPORT BTJO %SALARM,STATE,RPT3
       LDA  @PCT
       CALL @BINBCD
       MOV  DIGL,A         the display takes units first
       CALL @HEXDIG
       CALL @DSPCHR
       MOV  DIGL,A
       SWAP A
       CALL @HEXDIG
       CALL @DSPCHR
       MOV  DIGH,B
       TSTB                no leading zero
       JZ   RPT1
       MOV  B,A
       CALL @HEXDIG
       JMP  RPT2
RPT1   MOV  %' ',A
RPT2   CALL @DSPCHR
       JMP  RPT4
RPT3   MOVD %ALMLO,PTRL    ALARM instead of the number
       CALL @SHOWD
*      Count the seconds down to the next log entry
RPT4   MOV  SECS,A
       SETC                no borrow
       DSB  %1,A
       MOV  A,SECS
       JNZ  RPTX
       MOV  %LOGSEC,SECS
       LDA  @LOGCNT+1      one logger entry fewer
       SUB  %1,A
       STA  @LOGCNT+1
       LDA  @LOGCNT
       SBB  %0,A
       STA  @LOGCNT
       JN   RPTX           logger full: LOGGER knows
       LDA  @LEVEL
       CALL @LOGPUT
RPTX   RETS
       TITL 'TANK LEVEL MONITOR - SERIAL PORT AND DISPLAY'
       PAGE
***********************************************************
* CMD - obey the command letter in A (lower case too).
CMD    CMP  %'a',A
       JL   CMD0
       SUB  %>20,A         to upper case
CMD0   MOV  %NCMD-1,B      search from the last entry
CMD1   CMPA @CMDCHR(B)
       JEQ  CMD2
       DEC  B
       JPZ  CMD1
       MOVD %MSGERR,PTRL   not a command: answer ?
       BR   @SENDS
CMD2   RL   B              word index into CMDTAB
       MOVD %CMDTAB(B),PTRL  R4:R5 = the entry
       LDA  *PTRL          high byte of the routine
       MOV  A,B
       INC  PTRL           entries are even: no carry
       LDA  *PTRL          low byte
       MOV  A,PTRL
       MOV  B,PTRH
       BR   *PTRL          through the pair R4:R5
* S: the status line, LEVEL nnn% vvvv L [ALARM]
CMDSTS MOVD %MSGLVL,PTRL
       CALL @SENDS
       LDA  @PCT
       CALL @BINBCD
       MOV  DIGH,A
       CALL @HEXDIG
       CALL @SEND
       MOV  DIGL,A
       SWAP A
       CALL @HEXDIG
       CALL @SEND
       MOV  DIGL,A
       CALL @HEXDIG
       CALL @SEND
       MOVD %MSGPCT,PTRL
       CALL @SENDS
*      Volume in litres, four digits, units come first
       LDA  @PCT
       MPY  %LPCT,A        A:B = litres
       MOVD B,QUOTL        to the DIV16 pair R16:R17
       MOV  %4,COUNT
STS1   MOV  %10,DIVSR
       CALL @DIV16         R16:R17 / 10, rest in DIVSR
       PUSH DIVSR
       DJNZ COUNT,STS1
       MOV  %4,COUNT
STS2   POP  A
       OR   %'0',A
       CALL @SEND
       DJNZ COUNT,STS2
       MOVD %MSGL,PTRL
       CALL @SENDS
       BTJZ %SALARM,STATE,STS3
       MOVD %MSGALM,PTRL
       CALL @SENDS
STS3   MOVD %MSGEOL,PTRL
       BR   @SENDS
* R: restart through the reset vector
CMDRST TRAP 0
***********************************************************
* SEND - send the character in A; A is kept.
SEND   BTJZP %TXRDY,SSTAT,SEND
       MOVP A,TXBUF
       RETS
***********************************************************
* SENDS - send the string at R4:R5, up to and including
* the character marked with bit 7.
SENDS  LDA  *PTRL
       PUSH A
       AND  %>7F,A
       CALL @SEND
       POP  A
       INC  PTRL
       ADC  %0,PTRH
       BTJZ %>80,A,SENDS
       RETS
***********************************************************
* SNDHEX - send A as two hex digits.
* HEXDIG - the low four bits of A as a hex digit in A.
SNDHEX PUSH A
       SWAP A
       CALL @HEXDIG
       CALL @SEND
       POP  A
       CALL @HEXDIG
       BR   @SEND
HEXDIG AND  %>0F,A
       PUSH B
       MOV  A,B
       LDA  @HEXTAB(B)
       POP  B
       RETS
***********************************************************
* DSPCHR - shift the character in A into the display,
* which takes characters in at its left end.
* SHOWD - shift in a backwards (RTEXT) string: R4:R5 is
* its lowest byte, the marked character is its last.
DSPCHR MOVP A,DSPDAT       on the bus
       XORP %DSTRB,DSPCTL  strobe up
       NOP                 the display needs 1 us
       NOP
       XORP %DSTRB,DSPCTL  and down
       RETS
SHOWD  LDA  *PTRL
       MOV  A,B
       AND  %>7F,A
       CALL @DSPCHR
       INC  PTRL
       ADC  %0,PTRH
       BTJZ %>80,B,SHOWD
       RETS
       TITL 'TANK LEVEL MONITOR - MESSAGES AND TABLES'
       PAGE
***********************************************************
* Serial messages end with the character marked by bit 7;
* MSGERR runs on into MSGEOL.
       OPTION B,T          list only the first line of each
BANNER TEXT 'TANKMON V1.2 READY'
       BYTE CR,LF+>80
MSGLVL TEXT -'LEVEL '
MSGPCT TEXT -'% '
MSGL   TEXT -' L'
MSGALM TEXT -' ALARM'
MSGFLT TEXT -'STACK FAULT SP='
MSGERR TEXT '?'
MSGEOL BYTE CR,LF+>80
HEXTAB TEXT '0123456789ABCDEF'
*
* Display texts, stored backwards: the display takes the
* last character first. The xxxLO label is the lowest
* byte, where SHOWD starts.
DSPLO
DSPHI  RTEXT -'TANK'
ALMLO
ALMHI  RTEXT -'ALARM'
*
* Display controller start-up sequence; RESET sends it
* from its last byte down, so it is written backwards.
DSPINI BYTE >1B,'R',>1B,'D',8,>1B,'C',>0C
DSPINN EQU  $-DSPINI
       OPTION F            full listing again
*
* Build date for the service tool, packed BCD, read low
* digit first: 2026-12-22
BLDATE RBYTE >20,>26,>12,>22
*
* Commands: letters and routines. D is the dump entry of
* LOGGER, two bytes past LOGPUT in its jump table. CMD
* relies on the entries being at even addresses.
CMDCHR BYTE 'S','D','R'
       EVEN
CMDTAB DATA CMDSTS,LOGPUT+2,CMDRST
       TITL 'TANK LEVEL MONITOR - VECTORS'
       PAGE
***********************************************************
* Trap and interrupt vectors at the top of memory: TRAP n
* takes its address from >FFFE-2*n.
       AORG >FFF0
       DATA FAULT          TRAP 7: stack check
       DATA NOINT,NOINT    TRAP 6, 5: not used
       DATA NOINT          TRAP 4: external INT3, not used
       DATA NOINT          TRAP 3: serial, polled instead
       DATA TIMER          TRAP 2: timer 1
       DATA NOINT          TRAP 1: external INT1, not used
       DATA RESET          TRAP 0: reset
       END
